CREATE TABLE [dbo].[CMSMW] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MW001] [varchar](10) NOT NULL,
	[MW002] [nvarchar](30) NULL,
	CONSTRAINT [PK_CMSMW] PRIMARY KEY CLUSTERED ([MW001]) ON [PRIMARY]
) ON [PRIMARY]
GO
