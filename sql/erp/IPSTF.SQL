CREATE TABLE [dbo].[IPSTF] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TF001] [varchar](20) NOT NULL,
	[TF002] [char](4) NOT NULL,
	[TF003] [char](11) NOT NULL,
	CONSTRAINT [PK_IPSTF] PRIMARY KEY CLUSTERED ([TF001], [TF002], [TF003]) ON [PRIMARY]
) ON [PRIMARY]
GO
