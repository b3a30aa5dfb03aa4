CREATE TABLE [dbo].[COPTM] (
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
	[TM004] [varchar](40) NOT NULL,
	[TM006] [varchar](40) NOT NULL,
	[TM007] [numeric](20, 6) NULL,
	[TM008] [varchar](10) NULL,
	[TM009] [varchar](20) NULL,
	[TM010] [numeric](20, 6) NULL,
	CONSTRAINT [PK_COPTM] PRIMARY KEY CLUSTERED ([TM001], [TM002], [TM003], [TM004], [TM006]) ON [PRIMARY]
) ON [PRIMARY]
GO
