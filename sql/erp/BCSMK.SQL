CREATE TABLE [dbo].[BCSMK] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MK001] [varchar](40) NOT NULL,
	[MK002] [char](10) NOT NULL,
	[MK003] [varchar](20) NULL,
	[MK004] [numeric](20, 6) NULL,
	[MK005] [char](8) NULL,
	[MK006] [char](8) NULL,
	[MK007] [char](8) NULL,
	CONSTRAINT [PK_BCSMK] PRIMARY KEY CLUSTERED ([MK001], [MK002]) ON [PRIMARY]
) ON [PRIMARY]
GO
