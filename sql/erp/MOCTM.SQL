CREATE TABLE [dbo].[MOCTM] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TM001] [char](4) NOT NULL,
	[TM002] [char](11) NOT NULL,
	[TM003] [char](8) NULL,
	[TM004] [varchar](10) NULL,
	[TM005] [varchar](4) NULL,
	[TM006] [char](1) NULL,
	[TM007] [varchar](20) NULL,
	CONSTRAINT [PK_MOCTM] PRIMARY KEY CLUSTERED ([TM001], [TM002]) ON [PRIMARY]
) ON [PRIMARY]
GO
