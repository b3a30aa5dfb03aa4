CREATE TABLE [dbo].[ACTMH] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MH001] [char](4) NOT NULL,
	[MH002] [char](2) NOT NULL,
	[MH003] [char](8) NULL,
	[MH004] [char](8) NULL,
	CONSTRAINT [PK_ACTMH] PRIMARY KEY CLUSTERED ([MH001], [MH002]) ON [PRIMARY]
) ON [PRIMARY]
GO
