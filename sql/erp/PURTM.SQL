CREATE TABLE [dbo].[PURTM] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TM001] [char](4) NOT NULL,
	[TM002] [char](11) NOT NULL,
	[TM003] [char](4) NOT NULL,
	[TM004] [varchar](40) NULL,
	[TM007] [varchar](20) NULL,
	[TM008] [char](1) NULL,
	[TM009] [varchar](4) NULL,
	[TM010] [numeric](20, 6) NULL,
	[TM011] [char](1) NULL DEFAULT ('N'),
	[TM012] [varchar](20) NULL,
	[TM014] [char](8) NULL,
	[TM015] [char](8) NULL,
	[TM016] [varchar](20) NULL,
	CONSTRAINT [PK_PURTM] PRIMARY KEY CLUSTERED ([TM001], [TM002], [TM003]) ON [PRIMARY]
) ON [PRIMARY]
GO
