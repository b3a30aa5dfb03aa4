CREATE TABLE [dbo].[BCSLD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[LD001] [varchar](40) NULL,
	[LD002] [char](8) NULL,
	[LD003] [int] NOT NULL,
	[LD004] [varchar](2) NOT NULL,
	[LD005] [char](4) NOT NULL,
	[LD006] [char](11) NOT NULL,
	[LD007] [char](4) NOT NULL,
	[LD008] [char](10) NULL,
	[LD009] [varchar](20) NULL,
	[LD010] [numeric](20, 6) NULL,
	CONSTRAINT [PK_BCSLD] PRIMARY KEY CLUSTERED ([LD003], [LD004], [LD005], [LD006], [LD007]) ON [PRIMARY]
) ON [PRIMARY]
GO
